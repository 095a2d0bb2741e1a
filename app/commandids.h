#pragma once
#include "res/commandids.h"
