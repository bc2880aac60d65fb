#pragma once
// What a drawing backend does for the World: draw the frame the scene describes — the 3D view
// through its active camera, then the interface. Headless there is none and nothing is drawn.
namespace rm {

class World;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void draw(World& world) = 0;
};

}  // namespace rm
