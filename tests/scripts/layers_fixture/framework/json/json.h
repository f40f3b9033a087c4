#pragma once
#include <sdk/tq_sdk.h>
#include <string>
