#pragma once
// A world object of the fixture.
class GrassField {};
