#pragma once
// Component types a test program defines for itself (stand-ins, recorders). They register as
// the program loads: unlike a library's files, a program's own objects are always linked, so
// nothing can drop the registration, and the libraries' types are registered by the program's
// main before any test runs.

#include "platform/core/type_registry.h"

#define HF_TEST_CONCAT_INNER(a, b) a##b
#define HF_TEST_CONCAT(a, b) HF_TEST_CONCAT_INNER(a, b)
/// Registers test type T under NAME.
#define HF_TEST_COMPONENT_AS(T, NAME)                                    \
  static const ::hf::TypeInfo& HF_TEST_CONCAT(hf_test_registered_, __LINE__) = \
      ::hf::TypeRegistry::global().add<T>(NAME)
/// Registers test type T under its C++ name.
#define HF_TEST_COMPONENT(T) HF_TEST_COMPONENT_AS(T, #T)
