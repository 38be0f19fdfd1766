#pragma once

// Runs every test on a thread of its own that holds the message manager's lock, while this (the
// main) thread runs the framework's dispatch loop: asynchronous updates and timers are handled
// only while a test pumps (MessagePump.h). Call from main after testing::InitGoogleTest.
int runTestsBesideTheMessageLoop();
