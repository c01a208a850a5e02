#pragma once
#include "model/Down.h"
