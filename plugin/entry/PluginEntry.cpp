// The glue between the processor and its editor, and the entry the plug-in wrappers call.
#include "PemoSkivEditor.h"
#include "PemoSkivProcessor.h"

juce::AudioProcessorEditor* PemoSkivProcessor::createEditor()
{
    return new PemoSkivEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PemoSkivProcessor();
}
