// A library that only tells where its own code is.
extern "C" const void* probeAddress() { return reinterpret_cast<const void*>(&probeAddress); }
