/*
 * Applies HF_TEST_COMPONENT to Target once, outside the shared header.
 */
#include "ui_fixture.h"

#include "support/test_types.h"

namespace hf::test {
HF_TEST_COMPONENT(Target);
}
