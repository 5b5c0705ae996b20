// The route as the viewer draws it: one JSON object gathered from a build
// and what the build told while it went. Cell values are those the cell
// dump prints; every item names the text row that put it in its cell.
#pragma once

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/scenario_check.h"

namespace sb {

// {"route": ..., "cells": {...columns...}, "items": [...], "stations": [...],
//  "boards": [...], "curves": [...], "mountains": [...], "slowdowns": [...],
//  "progressions": [...], "plan": [...], "diagnostics": [...], ...}
std::string route_model_json(const kept_build& build, const std::vector<diagnostic>& diagnostics);

// The diagnostics alone, as the model holds them: [{"file": ..., ...}, ...].
std::string diagnostics_json(const std::vector<diagnostic>& diagnostics);

}  // namespace sb
