#pragma once
// Everything of the engine core in one include.
#include "engine/base/math_types.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/signal.h"
#include "engine/core/time.h"
