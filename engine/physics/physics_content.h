#pragma once
// Readers of the physics components for JSON templates (platform/content.h):
//   {"type": "BoxCollider", "center": [0,0,0], "size": [1,1,1], "isTrigger": false}
//   {"type": "SphereCollider", "center": [..], "radius": 0.5, "isTrigger": false}
//   {"type": "CapsuleCollider", "center": [..], "radius": 0.5, "height": 2, "isTrigger": false}
//   {"type": "MeshCollider", "vertices": [[x,y,z], ...], "indices": [0,1,2, ...]}
//   {"type": "RigidBody", "mass": 1, "useGravity": true, "isKinematic": false}
//   {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0,0.9,0],
//    "stepOffset": 0.3, "slopeLimit": 45}
// Every field may be left out (the component's default); each may carry "enabled": false.
namespace ms::engine {

// Registers the readers above (the template builder calls it with its own engine types).
void RegisterPhysicsComponentTypes();

}  // namespace ms::engine
