#pragma once

#include "support/TestApp.h"
