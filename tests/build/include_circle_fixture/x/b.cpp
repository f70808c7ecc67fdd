#include "x/b.h"

// Found beside this file, as the compiler looks first.
#include "a.h"
#include <vector>
