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
// A diagnostic without a chainage of its own is drawn at its row's, when
// the row begins with one; the rows are those `told_by` read (the build
// the diagnostics come from, when it is not the one drawn).
std::string route_model_json(const build_record& build, const std::vector<diagnostic>& diagnostics,
                             const build_record* told_by = nullptr);

}  // namespace sb
