#pragma once
// A header of the lower layer of the fixture.
struct Low {};
