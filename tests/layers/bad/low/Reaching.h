#pragma once
// A lower-layer header that includes the layer above it: the check must refuse it.
#include "high/High.h"
