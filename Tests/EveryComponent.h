#pragma once

#include "combat/CombatComponents.h"
#include "core/CoreComponents.h"
#include "core/Factory.h"
#include "flow/FlowComponents.h"
#include "input/Controller.h"
#include "network/NetworkIdComponent.h"
#include "physics/Body.h"
#include "physics/GravityZoneGenerator.h"
#include "physics/PhysicsComponents.h"
#include "rendering/Animation2D.h"
#include "rendering/Backdrop.h"
#include "rendering/Camera.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/RenderingComponents.h"
#include "rendering/RtModel.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "sound/Audio.h"
#include "world/WorldComponents.h"

namespace Vantorin {

// Registers every component kind the running game registers, without the
// systems that register some of theirs as they are built (graphics,
// physics, sound, input, the network): for a reader run with no window,
// device or socket. ComponentDataTest holds it to the game's own list.
inline void RegisterEveryComponent(Factory& factory) {
    RegisterCoreComponents(factory);
    RegisterPhysicsComponents(factory);
    RegisterRenderingComponents(factory);
    RegisterWorldComponents(factory);
    RegisterCombatComponents(factory);
    RegisterFlowComponents(factory);
    factory.AddCreator<Body>();
    factory.AddCreator<GravityZoneGenerator>();
    factory.AddCreator<Text>();
    factory.AddCreator<Sprite>();
    factory.AddCreator<Backdrop>();
    factory.AddCreator<Animation2D>();
    factory.AddCreator<Model>();
    factory.AddCreator<Sparkle>();
    factory.AddCreator<Light>();
    factory.AddCreator<Camera>();
    factory.AddCreator<RtModel>();
    factory.AddCreator<Audio>();
    factory.AddCreator<Controller>();
    factory.AddCreator<NetworkIdComponent>();
}

}  // namespace Vantorin
