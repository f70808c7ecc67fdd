/*
 * Includes nothing, so an include chain that reaches it ends here.
 */
#pragma once
struct A {};
