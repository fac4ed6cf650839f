// The widgets that may take pointer hits, canvas by canvas, kept while the scene's tree and its
// objects' components hold still: a hit test then walks these instead of every object of the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class GameObject;
class Image;
class Scene;
class Text;

class WidgetIndex {
 public:
  struct Widget {
    GameObject* object;
    const Image* image;  // or null
    const Text* text;    // or null
    // Whether its image or text is drawn, the first thing a hit asks of it.
    bool drawn() const;
  };
  struct CanvasWidgets {
    GameObject* canvas;
    // The objects below the canvas with an image or a text, active or not, in tree order (drawing
    // order: later ones lie on top). Whether one takes a hit is asked at the time of the hit.
    std::vector<Widget> widgets;
  };
  // Every canvas of the scene in scene order, active or not.
  const std::vector<CanvasWidgets>& canvases(const Scene& scene);

 private:
  const Scene* scene_ = nullptr;
  uint64_t tree_ = 0, components_ = 0;
  size_t objects_ = 0;
  std::vector<CanvasWidgets> canvases_;
};

}  // namespace host
