#include "world/Train.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/UpdateTrainMessage.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "sound/Audio.h"
#include "world/BaseCart.h"
#include "world/BoosterCart.h"
#include "world/Pathway.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/TransportRegistry.h"

namespace Vantorin {

namespace {

// The one data file whose trains sound like the player's.
const char* const kHeroTrainFile = "Objects/HeroTrain.kvd";

}  // namespace

Train::Train() = default;

Train::~Train() {
    while (!carts_.Empty()) {
        Cart* cart = &*carts_.Begin();
        cart->coupledTrain_ = nullptr;
        carts_.Remove(cart);
    }
    if (TransportRegistry* transport = transport_.Get()) transport->RemoveTrain(this);
}

void Train::Serialize(Stream& stream) {
    stream.Write("[DefaultSpeed]    ").Write(defaultSpeed_).Write("\n");
    stream.Write("[MinimumSpeed]    ").Write(minimumSpeed_).Write("\n");
    stream.Write("[MaximumSpeed]    ").Write(maximumSpeed_).Write("\n");
    stream.Write("[SpeedLossPerCart]").Write(speedLossPerCart_).Write("\n");
}

void Train::Deserialize(Stream& stream) {
    stream.ReadChecked(defaultSpeed_, "[DefaultSpeed]", kNotNegative)
        .ReadChecked(minimumSpeed_, "[MinimumSpeed]", kNotNegative)
        .ReadChecked(maximumSpeed_, "[MaximumSpeed]", kNotNegative)
        .ReadChecked(speedLossPerCart_, "[SpeedLossPerCart]", kNotNegative);
}

void Train::Initialize() {
    Cart::Initialize();
    if (owner_ == nullptr) return;
    if (BaseCart* marker = owner_->GetComponent<BaseCart>()) marker->name_ = kTypeName;
    const bool hero = owner_->GetArchetypeFile() == kHeroTrainFile;
    engineSound_ = hero ? "HeroEngine" : "TrainEngine";
    whistleSound_ = hero ? "HeroWhistle" : "TrainWhistle";
    // A level's overrides initialize the object again: the sound, the timer
    // and the listing are made once.
    const bool first = !train_.IsValid();
    speed_ = defaultSpeed_;
    train_ = owner_->GetHandle();
    if (!first) return;
    if (Audio* audio = owner_->GetComponent<Audio>()) audio->Play(engineSound_, true);
    whistleTimer_.Start(kFirstWhistle, true, [this] { Whistle(); });
    updateWatch_.Start();
    if (TransportRegistry* transport = TransportRegistry::Current()) {
        transport->AddTrain(this);
        transport_.Join(transport);
    }
}

void Train::Whistle() {
    whistleTimer_.SetInterval(kShortestWhistleWait + kWhistleWaitRange *
                                                         static_cast<float>(Random()) /
                                                         static_cast<float>(kRandomMax));
    if (Audio* audio = owner_ != nullptr ? owner_->GetComponent<Audio>() : nullptr)
        audio->Play(whistleSound_, false);
}

void Train::HandleMessage(Message* message) {
    // The server applies its own actions as it sends them: the update this
    // train is sending names its own progress, and the train it describes
    // has nobody to catch up with.
    if (message == nullptr || message->type_ != MessageType::UpdateTrain || sendingUpdate_) return;
    const auto* update = static_cast<const UpdateTrainMessage*>(message);
    if (update->planet_.GetId() != next_.GetId() || !next_.IsValid()) return;
    float behind = update->progress_ - place_.progress;
    if (place_.onPlanet && behind < -kPi) behind += kTwoPi;
    speed_ = behind < 0.0f ? GetSpeed() + 10.0f : GetSpeed() - 10.0f;
}

void Train::Update() {
    Cart::Update();
    if (!Network::Exists() || Network::Instance()->GetMode() != Network::Server) return;
    if (updateWatch_.HasElapsed(kUpdatePeriod)) SendUpdate();
}

void Train::SendUpdate() {
    const int trainId = NetworkIdOf(owner_);
    const int planetId = NetworkIdOf(next_.Get());
    if (trainId < 0 || planetId < 0) return;
    auto* message = Network::Instance()->CreateMessage<UpdateTrainMessage>();
    if (message == nullptr) return;
    message->trainId_ = trainId;
    message->planetId_ = planetId;
    message->progress_ = place_.progress;
    ++updatesSent_;
    sendingUpdate_ = true;
    Resource::Route(message);
    sendingUpdate_ = false;
}

void Train::OnArrive() {
    if (destinations_.size() != 1) return;
    const Handle<GameObject> last = destinations_.front();
    GameObject* object = last.Get();
    const Planet* planet = object != nullptr ? object->GetComponent<Planet>() : nullptr;
    if (planet == nullptr || planet->GetPaths().empty()) return;
    // By ascending planet id, so that one draw picks the same planet on
    // every peer, whatever order the table keeps.
    std::vector<int> ids;
    ids.reserve(planet->GetPaths().size());
    for (const PathwaysPair& entry : planet->GetPaths()) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    const PathInfo& entry = planet->GetPaths().at(ids[Random() % static_cast<int>(ids.size())]);
    Handle<GameObject> target = last;
    if (entry.pathway != nullptr)
        target = entry.reversed != 0 ? entry.pathway->GetPlanetA() : entry.pathway->GetPlanetB();
    AddDestination(target);
}

float Train::GetSpeed() const {
    const float speed = defaultSpeed_ - speedLossPerCart_ * static_cast<float>(carts_.Size());
    if (minimumSpeed_ > speed) return minimumSpeed_;
    if (maximumSpeed_ < speed) return maximumSpeed_;
    return speed;
}

bool Train::AddCart(uint32_t cartId) {
    GameObject* object = Handle<GameObject>(cartId, nullptr).Get();
    Cart* cart = Cart::Of(object);
    if (VANTORIN_FAILED(cart == nullptr || cart == this || cart->GetList() != nullptr ||
                            cart->coupledTrain_ != nullptr || owner_ == nullptr,
                        "Object %u has no free cart to couple.", cartId))
        return false;
    Cart* leader = carts_.Empty() ? static_cast<Cart*>(this) : &*carts_.Last();
    cart->train_ = owner_->GetHandle();
    cart->current_ = leader->current_;
    cart->next_ = leader->next_;
    if (GameObject* leaderObject = leader->GetOwner())
        cart->CopyDestinations(leaderObject->GetId());
    if (cart->body_ != nullptr && leader->body_ != nullptr)
        cart->body_->SetPlanet(leader->body_->planet_);

    // Placed kCartSpacing behind the leader.
    const Pathway::Side rail = leader->GetCurrentSegment();
    if (leader->place_.onPlanet) {
        const float radius = ShapeRadius(ComponentOf<Body>(cart->next_.Get()));
        float spacing = 0.0f;
        if (!VANTORIN_FAILED(radius <= 0.0f,
                             "The planet has no size: the cart is coupled at its leader."))
            spacing = kCartSpacing / radius;
        cart->place_.progress = leader->place_.progress + spacing;
        if (cart->place_.progress > kPi) cart->place_.progress -= kTwoPi;
        // The cart leaves only after its leader: when the leader has yet to
        // go round, so has the cart.
        const Circle circle = Pathway::CircleOfPlanet(cart->next_);
        cart->place_.fullTurn = false;
        cart->place_.laps =
            CartMotion::LapsBehind(leader->place_, spacing,
                                   CartMotion::DepartureAngle(rail, circle), cart->place_.progress);
    } else {
        const float length = std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy);
        cart->place_.onPlanet = false;
        cart->place_.progress = leader->place_.progress;
        if (!VANTORIN_FAILED(length <= 0.0f,
                             "The rail has no length: the cart is coupled at its leader."))
            cart->place_.progress -= kCartSpacing / length;
    }

    // Of a train only the locomotive and its last cart collide.
    if (cart->body_ != nullptr) cart->body_->collidable_ = true;
    if (leader != this && leader->body_ != nullptr) leader->body_->collidable_ = false;
    carts_.PushBack(cart);
    cart->coupledTrain_ = this;
    if (const BoosterCart* booster = object->GetComponent<BoosterCart>())
        defaultSpeed_ += booster->boostSpeed_;
    speed_ = GetSpeed();
    return true;
}

void Train::AddDestination(Handle<GameObject> planet) {
    if (!AppendDestination(planet)) return;
    for (Cart& cart : carts_) cart.AppendDestination(planet);
}

bool Train::ReplaceRoute(const std::vector<Handle<GameObject>>& planets) {
    // Every cart's route ends with the train's queue: before it come the
    // planets the train has left behind and the cart has yet to reach.
    const size_t queued = destinations_.size();
    auto behindTrain = [queued](const Cart& cart) {
        return cart.destinations_.size() > queued ? cart.destinations_.size() - queued : 0;
    };
    const size_t most = static_cast<size_t>(kMaxDestinations);
    bool fits = !planets.empty() && planets.size() <= most;
    for (const Cart& cart : carts_) fits = fits && behindTrain(cart) + planets.size() <= most;
    if (!fits) return false;

    destinations_.assign(planets.begin(), planets.end());
    const Cart* leader = this;
    for (Cart& cart : carts_) {
        const size_t kept = behindTrain(cart);
        cart.destinations_.resize(kept);
        cart.destinations_.insert(cart.destinations_.end(), planets.begin(), planets.end());
        // Circling the planet its leader circles towards the new departure,
        // or still riding the rail in to it, the cart leaves only after its
        // leader, as it does when it is coupled: the leader may have passed
        // the new departure since it landed, and then goes round once more.
        if (kept == 0 && cart.next_ == leader->next_) {
            if (leader->place_.onPlanet) {
                const float departure = CartMotion::DepartureAngle(
                    leader->GetCurrentSegment(), Pathway::CircleOfPlanet(cart.next_));
                const float at = cart.AngleOnPlanet();
                const float behind = CartMotion::WrapAhead(at - leader->place_.progress);
                cart.place_.laps = CartMotion::LapsBehind(leader->place_, behind, departure, at);
            } else if (!cart.place_.onPlanet && cart.current_ == leader->current_) {
                // Both on the rail in: it lands behind its leader and goes
                // round as often.
                cart.place_.laps = leader->place_.laps;
            }
        }
        leader = &cart;
    }
    return true;
}

void Train::DropCart(Cart* cart) {
    if (cart == nullptr || cart->GetList() != &carts_) return;
    const bool wasLast = &*carts_.Last() == cart;
    carts_.Remove(cart);
    cart->coupledTrain_ = nullptr;
    speed_ = GetSpeed();
    if (!wasLast) return;
    Cart* last = carts_.Empty() ? static_cast<Cart*>(this) : &*carts_.Last();
    if (last->body_ != nullptr) last->body_->collidable_ = true;
}

}  // namespace Vantorin
