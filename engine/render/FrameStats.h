#pragma once
// What one frame cost the GPU, as the renderer planned it: draw calls, triangles and mesh instances.

namespace eng {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;
};

}  // namespace eng
