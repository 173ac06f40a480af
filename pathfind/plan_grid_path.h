// PlanGridPath: the BASIC program's path-finding command.  It reads a grid of
// cell costs from a numeric array (first index x, second y; 0 or less blocks a
// cell), searches a path of side steps from the start cell to the goal cell
// with one planner built for the call, and writes the path into a second
// array: path(i, 0) and path(i, 1) are x and y of the i-th cell, row 0 the
// start and the last row the goal.
#pragma once

#include "config/build_constants.h"
#include "runtime/array/num_array.h"

// The number of cells of the path, start and goal included, or 0.  Bad cells,
// start equal to goal, a grid without a positive cost or with fewer than two
// dimensions leave path as it was; an unreachable goal dimensions it to
// (0, 0).  weight is clamped to [0, 1] (NaN counts as 0); the cells are cut
// toward zero.  Raises no run-time error of its own.
BasicNumber PlanGridPath(const NumArray& costs, NumArray& path, BasicNumber weight, BasicNumber startX,
                         BasicNumber startY, BasicNumber goalX, BasicNumber goalY);
