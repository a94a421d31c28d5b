#pragma once
// The part blocks live with the values, which are carved from them too.
#include "language/values/part_block.h"
