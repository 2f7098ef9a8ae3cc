#pragma once
// JSON templates: how content/ files describe object trees.
//
//   {"name": "Level_1", "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//    "layer": "Ground", "tag": "Player", "active": true,
//    "components": [{"type": "BoxCollider", "size": [40,1,40]}, ...],
//    "children": [ ...objects... ]}
//
// Each component type is registered by name with a reader for its fields. References to
// other objects of the same template are written as paths from the template's root
// ("Sectors/Front"); readers resolve them with TemplateContext::Link, which runs after the
// whole tree exists and before any OnCreate.
#include <functional>
#include <string>

#include "platform/json.h"
#include "platform/scene.h"

namespace ms {

class TemplateContext {
 public:
  virtual ~TemplateContext() = default;
  // Runs fn once the whole tree is built (references can then be resolved).
  virtual void Link(std::function<void(TemplateContext&)> fn) = 0;
  // The object at a path from the template's root ("" is the root); throws ContentError
  // naming `where` when missing.
  virtual GameObject& Resolve(const std::string& path, const JsonReader& where) = 0;
  template <class T>
  T& ResolveComponent(const std::string& path, const JsonReader& where) {
    GameObject& o = Resolve(path, where);
    T* c = o.GetComponent<T>();
    if (!c) where.Fail("object \"" + path + "\" has no component of the expected type");
    return *c;
  }
};

// Reads a component's fields from its JSON object onto a new component of `obj`.
using ComponentReader = std::function<void(GameObject& obj, const JsonReader& json,
                                           TemplateContext& ctx)>;
void RegisterComponentType(const std::string& typeName, ComponentReader reader);
bool IsComponentTypeRegistered(const std::string& typeName);

// Builds an object tree from a JSON template description under `parent` (throws ContentError).
GameObject* BuildFromJson(const JsonReader& root, Transform* parent);

}  // namespace ms
