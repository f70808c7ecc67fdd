/*
 * Brings in x/c.h too, so including this header gives both types.
 */
#pragma once
#include "x/c.h"
struct B {};
