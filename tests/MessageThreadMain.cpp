/*
 * Entry for tests that run beside the message loop, without a display.
 */
#include "MessageThread.h"
#include "NoDisplay.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    useNoDisplay();
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
