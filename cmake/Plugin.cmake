# The update server's root address (https). Empty: this build makes no update requests.
set(KELDRA_UPDATE_BASE "" CACHE STRING "Update server base address, https://host")
# The support and web addresses the maker publishes; empty in this tree, and an empty one is left
# out of every text.
set(KELDRA_SUPPORT_ADDRESS "" CACHE STRING "Support mail address for the problem report (empty: no recipient)")
set(KELDRA_WEB_ADDRESS "" CACHE STRING "The maker's web address (empty: none shown)")

# The one plug-in target: VST3 and the standalone app, built from the same shared code.
juce_add_plugin(KELDRA
    PRODUCT_NAME "KELDRA"
    COMPANY_NAME "Ostrel"
    BUNDLE_ID "com.ostrel.keldra"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Ostl
    PLUGIN_CODE Kldr
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_WEB_BROWSER TRUE
    NEEDS_CURL TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB KELDRA_SHARED_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/common/*.cpp
    ${PROJECT_SOURCE_DIR}/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*/*.cpp
    ${PROJECT_SOURCE_DIR}/shell/*.cpp)
file(GLOB KELDRA_APP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/standalone/*.cpp)

target_sources(KELDRA PRIVATE ${KELDRA_SHARED_SOURCES})
if(KELDRA_APP_SOURCES)
    target_sources(KELDRA_Standalone PRIVATE ${KELDRA_APP_SOURCES})
    # Our own application class and window around the wrapper's holder.
    target_compile_definitions(KELDRA_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    target_include_directories(KELDRA_Standalone PRIVATE ${PROJECT_SOURCE_DIR})
endif()
target_include_directories(KELDRA PRIVATE ${PROJECT_SOURCE_DIR})

target_compile_definitions(KELDRA PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=1
    JUCE_USE_CURL=1
    KELDRA_VERSION_TEXT="${PROJECT_VERSION}"
    KELDRA_UPDATE_BASE="${KELDRA_UPDATE_BASE}"
    KELDRA_SUPPORT_ADDRESS="${KELDRA_SUPPORT_ADDRESS}"
    KELDRA_WEB_ADDRESS="${KELDRA_WEB_ADDRESS}")

target_link_libraries(KELDRA
    PRIVATE
        keldra_engine
        keldra_page
        juce::juce_audio_utils
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

set(KELDRA_VST3_BUNDLE ${CMAKE_BINARY_DIR}/KELDRA_artefacts/${CMAKE_BUILD_TYPE}/VST3/KELDRA.vst3)
set(KELDRA_APP_BINARY ${CMAKE_BINARY_DIR}/KELDRA_artefacts/${CMAKE_BUILD_TYPE}/Standalone/KELDRA)

# Test and benchmark executables that link the plug-in's shared code directly, as the plug-in does.
function(keldra_link_shared_code target)
    target_link_libraries(${target} PRIVATE KELDRA)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}
        $<TARGET_PROPERTY:KELDRA,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:KELDRA,COMPILE_DEFINITIONS>)
endfunction()
