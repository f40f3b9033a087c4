#pragma once
// The attributes that shape JSON writing and reading are registry attribute records, declared
// with the reflection layer so that FieldInfo can read them; this header is where the serializer's
// users find them.
#include "framework/utilities/json_attributes.h"
