// The processor's state roads: out to the host, presets and the default state file, and in
// from them through migration, defaults for what is missing, replacement and the band.
#include "PemoSkivProcessor.h"

#include "AtomicFile.h"
#include "SkivSettings.h"
#include "StateVersioning.h"
#include "StateXml.h"

#include <cmath>
#include <unordered_set>

namespace ids = skiv::stateIds;

namespace
{
// The state of every parameter is some 30 KB of XML: a default state file is never near this.
constexpr size_t maximumDefaultStateBytes = 1 << 20;
} // namespace

void PemoSkivProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = copyStateWithSelectedBand().createXml())
        copyXmlToBinary (*xml, destData);
}

void PemoSkivProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes > 0)
        if (auto xml = skiv::readStateBlock (data, (size_t) sizeInBytes))
            applyIncomingState (*xml);
}

juce::ValueTree PemoSkivProcessor::copyStateWithSelectedBand()
{
    auto tree = parameters.copyState();
    tree.setProperty (ids::selectedBand, getSelectedBand(), nullptr);
    skiv::stampStateVersion (tree);
    return tree;
}

bool PemoSkivProcessor::applyIncomingState (const juce::XmlElement& xml)
{
    // A tree of another type would become the state's type for the rest of the session.
    if (xml.getTagName() != parameters.state.getType().toString())
        return false;

    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return false;

    skiv::migrateState (tree);
    applyMissingParameterDefaults (tree);
    keepCurrentValuesForUnreadableParameters (tree);

    // What migration and the defaults added must not carry the next chunk past what the reader
    // takes in, or the host's project would save a state that no longer loads.
    auto written = tree.createCopy();
    written.setProperty (ids::selectedBand, 0, nullptr);
    if (auto writtenXml = written.createXml(); writtenXml == nullptr || ! skiv::isWithinStateTextLimits (*writtenXml))
        return false;

    parameters.replaceState (tree);
    restoreSelectedBand (tree);
    return true;
}

void PemoSkivProcessor::applyMissingParameterDefaults (juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return;

    std::unordered_set<juce::String> present;
    for (const auto& child : tree)
        if (child.hasType (ids::param))
            present.insert (child[ids::id].toString());

    // The defaults go into the tree rather than into the parameters: on JUCE 7 a parameter's
    // plain setter reaches neither the tree's raw values nor the host, replacing the state does.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && present.count (ranged->paramID) == 0)
            skiv::appendParamChild (tree, ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }
}

void PemoSkivProcessor::keepCurrentValuesForUnreadableParameters (juce::ValueTree& tree) const
{
    // The tree would read such a value as 0 (or NaN) and hand it to the engine.
    for (auto child : tree)
        if (child.hasType (ids::param))
            if (auto* raw = parameters.getRawParameterValue (child[ids::id].toString()))
                if (! skiv::readFiniteNumber (child[ids::value]))
                    child.setProperty (ids::value, raw->load(), nullptr);
}

void PemoSkivProcessor::restoreSelectedBand (const juce::ValueTree& tree)
{
    if (! tree.hasProperty (ids::selectedBand))
    {
        setSelectedBand (Band::Mid);
        return;
    }

    // A band that is not 0, 1 or 2 is unreadable: the band shown now stays.
    const auto band = skiv::readFiniteNumber (tree[ids::selectedBand]);
    if (band && *band >= 0.0 && *band < numBands && *band == std::trunc (*band))
        setSelectedBand (static_cast<int> (*band));
}

void PemoSkivProcessor::resetToFactoryState()
{
    juce::ValueTree tree (parameters.state.getType());
    applyMissingParameterDefaults (tree);
    parameters.replaceState (tree);
    setSelectedBand (Band::Mid);
}

void PemoSkivProcessor::initializeState()
{
    if (! loadDefaultStateFile())
        resetToFactoryState();
}

//==============================================================================
bool PemoSkivProcessor::saveDefaultState()
{
    const auto xml = copyStateWithSelectedBand().createXml();
    if (xml == nullptr)
        return false;

    const auto file = SkivSettings::defaultStateFile();
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;
    // No lock keeps two instances from saving at once: only a temporary too old to belong to a
    // save going on is one that a save which died left.
    skiv::removeLeftTemporaries (file, pemo::files::deadSaveAgeMs);
    return skiv::replaceFileAtomically (file, xml->toString());
}

bool PemoSkivProcessor::hasDefaultState() const
{
    return SkivSettings::defaultStateFile().existsAsFile();
}

bool PemoSkivProcessor::deleteDefaultState()
{
    const auto file = SkivSettings::defaultStateFile();
    if (file.existsAsFile())
        file.deleteFile();
    return ! file.existsAsFile();
}

bool PemoSkivProcessor::loadDefaultStateFile()
{
    // A file of any other kind, or larger than any state, is not read.
    const auto text = skiv::readTextFile (SkivSettings::defaultStateFile(), maximumDefaultStateBytes);
    if (! text)
        return false;

    const auto xml = skiv::parseStateXml (*text);
    return xml != nullptr && applyIncomingState (*xml);
}

void PemoSkivProcessor::loadDefaultStateAtStart() noexcept
{
    // Nothing may leave the constructor for the host: a default state that cannot be read
    // leaves a working processor with the factory defaults.
    try
    {
        loadDefaultStateFile();
    }
    catch (...)
    {
        try
        {
            resetToFactoryState();
        }
        catch (...)
        {
        }
    }
}
