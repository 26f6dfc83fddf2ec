// One physics step of a 30-piece vehicle held together by 30 joints, resting
// on a level of 500 static shapes.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

void Lock(ConfigurableJoint* joint, Rigidbody* to) {
    joint->SetConnectedBody(to);
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
    joint->SetLowAngularXLimit({-5, 0, 0});
    joint->SetHighAngularXLimit({5, 0, 0});
    joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    joint->SetBreakForce(1e6f);
}

std::vector<Rigidbody*> BuildScene() {
    // The level: a floor plus 499 scattered static boxes, spheres and capsules off the vehicle's path.
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    for (int i = 0; i < 499; ++i) {
        GameObject* shape = GameObject::Create("Rock");
        shape->transform()->SetPosition({-120.0f + (i % 25) * 10.0f, 0.5f, 20.0f + (i / 25) * 8.0f});
        switch (i % 3) {
            case 0: shape->AddComponent<BoxCollider>(); break;
            case 1: shape->AddComponent<SphereCollider>(); break;
            default: shape->AddComponent<CapsuleCollider>(); break;
        }
    }
    // The vehicle: a 6 × 5 grid of pieces, each joined to its left or front neighbour (29), plus one brace.
    std::vector<Rigidbody*> pieces;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 6; ++x) {
            GameObject* piece = GameObject::Create("Piece");
            piece->SetLayer(8);
            piece->transform()->SetPosition({x * 0.5f, 0.25f, z * 0.5f});
            piece->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
            auto* body = piece->AddComponent<Rigidbody>();
            body->SetMass(10);
            if (!pieces.empty()) {
                Rigidbody* neighbour = x > 0 ? pieces.back() : pieces[pieces.size() - 6];
                Lock(piece->AddComponent<ConfigurableJoint>(), neighbour);
            }
            pieces.push_back(body);
        }
    Lock(pieces.back()->gameObject()->AddComponent<ConfigurableJoint>(), pieces.front());
    Physics::IgnoreLayerCollision(8, 8);  // joined pieces touch their neighbours
    return pieces;
}

void BM_PhysicsStepVehicleOnLevel(benchmark::State& state) {
    Debug::SetEcho(false);
    RegisterTypes();
    TestWorld world;
    std::vector<Rigidbody*> pieces = BuildScene();
    for (int i = 0; i < 150; ++i) Physics::Simulate(0.02f);  // settle onto the floor
    for (auto _ : state) {
        for (Rigidbody* body : pieces) body->WakeUp();  // measure the awake vehicle, not a sleeping one
        Physics::Simulate(0.02f);
    }
    // Sanity: the vehicle still rests on the floor (piece centres at 0.25 m).
    state.counters["height"] = pieces.front()->position().y;
}
BENCHMARK(BM_PhysicsStepVehicleOnLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
