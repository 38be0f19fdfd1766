/*
 * Test entry point: it sets up headless display use and GoogleTest, creates the message manager on
 * this thread, runs every test, then tears down the framework singletons.
 */
#include <juce_audio_processors_headless/juce_audio_processors_headless.h>

#include <gtest/gtest.h>

#include "NoDisplay.h"

// VST3 hosting needs a message thread: this one.
int main (int argc, char** argv)
{
    useNoDisplay();
    testing::InitGoogleTest (&argc, argv);
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
