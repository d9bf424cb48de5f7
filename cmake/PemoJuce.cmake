# How the project uses JUCE.
#
# JUCE modules are source-only CMake interface targets: whatever links one compiles the module.
# Our own libraries therefore never link a module; they see only the module headers and the
# project-wide JUCE configuration (pemo_juce_headers_*). The module sources are compiled once per
# final binary: by the plug-in's shared-code target, or by one of the prebuilt bundles below that
# tests and benchmarks link.

# One JUCE configuration for every target, so that headers and compiled modules agree.
set(PEMO_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(PEMO_JUCE_AUDIO_MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)
set(PEMO_JUCE_GUI_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils
    juce_dsp)

# The PNG and JPEG libraries JUCE's image loaders call (Debian's JUCE carries none of their code):
# the system's on Linux, the cross-built static ones (and MinGW's zlib) on Windows.
add_library(pemo_juce_image_codecs INTERFACE)
if(WIN32)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(pemo_juce_image_codecs INTERFACE PNG::PNG JPEG::JPEG)
else()
    target_link_libraries(pemo_juce_image_codecs INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Flags for every target that includes JUCE headers.
add_library(pemo_juce_flags INTERFACE)
target_compile_definitions(pemo_juce_flags INTERFACE ${PEMO_JUCE_CONFIG})
target_compile_options(pemo_juce_flags INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
target_link_libraries(pemo_juce_flags INTERFACE juce::juce_recommended_config_flags)

function(_pemo_juce_headers name)
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
    set(available "")
    foreach(module IN LISTS ARGN)
        list(APPEND available JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_compile_definitions(${name} INTERFACE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<$<PLATFORM_ID:Linux>:LINUX=1>
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
        ${available})
    target_link_libraries(${name} INTERFACE pemo_juce_flags)
endfunction()

# Header views for our libraries: the audio-only one lets the engine stay free of GUI code.
_pemo_juce_headers(pemo_juce_headers_audio ${PEMO_JUCE_AUDIO_MODULES})
_pemo_juce_headers(pemo_juce_headers_gui ${PEMO_JUCE_GUI_MODULES})

# A static library that compiles the given modules once, for tests and benchmarks to link.
function(pemo_juce_bundle name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    set(linked "")
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND linked juce::${module})
    endforeach()
    target_link_libraries(${name}
        PRIVATE ${linked} juce::juce_recommended_warning_flags
        PUBLIC pemo_juce_flags)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    if(juce_graphics IN_LIST ARG_MODULES)
        target_link_libraries(${name} PUBLIC pemo_juce_image_codecs)
    endif()
    # Module sources trip warnings that are not ours to fix.
    target_compile_options(${name} PRIVATE -w)
endfunction()

# Warnings for our own code.
add_library(pemo_warnings INTERFACE)
target_compile_options(pemo_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
    -Wno-unused-parameter -Wno-missing-field-initializers)
