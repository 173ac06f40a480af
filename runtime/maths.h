// Maths commands of the BASIC program and its random generator (ISAAC with 256
// words, seeded from one 32-bit number).  All take and return BASIC numbers.
#pragma once

#include <cstdint>

#include "config/build_constants.h"

struct IsaacState {
    std::int32_t resultCount;
    std::uint32_t results[256];
    std::uint32_t memory[256];
    std::uint32_t a, b, c;
};

extern IsaacState gIsaac;

std::uint32_t IsaacSeed(std::uint32_t seed);
std::uint32_t IsaacGenerate();

BasicNumber CmdRandom(BasicNumber n);
BasicNumber CmdModulo(BasicNumber a, BasicNumber b);
BasicNumber CmdSin(BasicNumber degrees);
BasicNumber CmdCos(BasicNumber degrees);
BasicNumber CmdTan(BasicNumber degrees);
BasicNumber CmdAtan(BasicNumber x);
BasicNumber CmdAsin(BasicNumber x);
BasicNumber CmdAcos(BasicNumber x);
BasicNumber CmdSqr(BasicNumber x);
BasicNumber CmdPow(BasicNumber x, BasicNumber y);
BasicNumber CmdAbs(BasicNumber x);
BasicNumber CmdBoxCollision(BasicNumber x1, BasicNumber y1, BasicNumber w1, BasicNumber h1,
                            BasicNumber x2, BasicNumber y2, BasicNumber w2, BasicNumber h2);
