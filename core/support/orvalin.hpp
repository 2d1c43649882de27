// The support layer for a module's front end: everything a module's file needs. Kernel
// headers include support/kernel.hpp instead, which holds nothing of Python.
#pragma once
#include "ref.hpp"
#include "errors.hpp"
#include "module.hpp"
#include "messages.hpp"
#include "checks.hpp"
#include "objects.hpp"
#include "arrays.hpp"
#include "memory.hpp"
#include "numpy.hpp"
#include "kernel.hpp"
