#pragma once
// A header of the upper layer: it may include the lower one.
#include "low/Low.h"
struct High : Low {};
