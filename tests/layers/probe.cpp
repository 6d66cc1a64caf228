// Compiled with one library's usage requirements to prove what that library can see: the
// header named by PROBE_HEADER is either within its layers (the probe compiles) or not (the
// compiler does not find it).
#include PROBE_HEADER

int layerProbe()
{
    return 0;
}
