/*
 * Checks that a fresh ChainProcessor reports exactly one program, named Default.
 */
#include "processor/ChainProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, NamesItsOneProgram)
{
    ChainProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}
