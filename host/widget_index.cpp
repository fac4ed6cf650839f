/*
 * Keeps a list of widgets per canvas and rebuilds it in full when the scene, its change counts or
 * its number of objects differ from those of the last build.
 */
#include "host/widget_index.h"

#include "host/object.h"
#include "host/scene.h"
#include "host/widgets.h"

namespace host {

// An image decides alone, even beside a text; the text is read only without one, so a Widget needs
// at least one of the two.
bool WidgetIndex::Widget::drawn() const {
  return image ? image->enabled && image->raycastTarget : text->enabled;
}

const std::vector<WidgetIndex::CanvasWidgets>& WidgetIndex::canvases(const Scene& scene) {
  // Components are added (never taken away but with their object) under a change of references.
  const uint64_t tree = scene.world().treeChanges, components = scene.world().componentChanges;
  if (&scene == scene_ && tree == tree_ && components == components_ && scene.allObjects().size() == objects_)
    return canvases_;
  scene_ = &scene;
  tree_ = tree;
  components_ = components;
  objects_ = scene.allObjects().size();
  // The returned reference stays the same, but a rebuild replaces its contents.
  canvases_.clear();
  std::vector<GameObject*> below;
  for (GameObject* o : scene.allObjects()) {
    if (!o->tryGet<Canvas>()) continue;
    below.clear();
    o->collectInChildren(below, true);
    CanvasWidgets& c = canvases_.emplace_back(CanvasWidgets{o, {}});
    for (GameObject* w : below) {
      const Image* image = w->tryGet<Image>();
      const Text* text = w->tryGet<Text>();
      if (w != o && (image || text)) c.widgets.push_back({w, image, text});
    }
  }
  return canvases_;
}

}  // namespace host
