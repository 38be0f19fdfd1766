#include "ChainEngine.h"
