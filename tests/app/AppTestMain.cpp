#include "AppRig.h"

#include "MessageThread.h"
#include "NoDisplay.h"

// ALSA reads its configuration once, at the first device scan, and the sessions root is fixed at
// its first use: the one home, with the null device in it, comes before both.
int main (int argc, char** argv)
{
    useNoDisplay();
    approg::home();
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
