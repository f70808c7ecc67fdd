#include "x/a.h"

#include "x/b.h"
#include "x/c.h"
