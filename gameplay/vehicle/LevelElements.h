#pragma once
// The level hooks live with the framework, whose components take part in the
// level's loop too.
#include "game_framework/toolbox/LevelElements.h"
