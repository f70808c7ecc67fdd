/*
 * Includes only a standard header, so the chain from x/b.h ends here.
 */
#pragma once
#include <string>
struct C {};
