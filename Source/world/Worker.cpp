/*
 * Runs a worker's cycle of working in an industry and sleeping in a house. Transport events from
 * the worker's Transportable start a stay, and Update advances it through the WorkerShift. When
 * work ends the worker wants a house and a product is made on the industry's planet, and when
 * sleep ends it wants an industry again. The busy flag lives on the Transportable and is copied
 * into the shift and back around each call.
 */
#include "world/Worker.h"

#include <string>
#include <utility>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Event.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "network/NetworkIdComponent.h"
#include "rendering/Model.h"
#include "world/AnnouncerList.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Housing.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Production.h"
#include "world/Resource.h"
#include "world/ResourceKind.h"
#include "world/TransportEvent.h"
#include "world/Transportable.h"

namespace Vantorin {

namespace {

constexpr float kSquashTime = 1.0f / 3.0f;
constexpr float kBubbleWidth = 50.0f;
constexpr float kBubbleHeight = 35.0f;
const char* const kIndustryBubble = "|0.0,1.0,0.0,1.0|Industry|0.0,0.0,0.0,1.0|.";
const char* const kHouseBubble = "|0.0,0.0,1.0,1.0|House|0.0,0.0,0.0,1.0|.";

// Shows a tutorial text the first time only: the waiting announcements make
// way for it.
bool Tutorial(EconomyRegistry* economy, EconomyRegistry::Tutorial tutorial, const char* text) {
    // True means the text was announced just now, and also that the economy is not null: callers
    // use the pointer on the strength of this result.
    if (economy == nullptr || !economy->FirstTime(tutorial)) return false;
    if (AnnouncerList* announcer = AnnouncerList::GetInstance()) announcer->GetQueue().clear();
    AnnouncerList::Announce(text);
    return true;
}

// "Objects/Housing.kvd" -> "Housing".
std::string ProductName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // The last four characters go whatever they are: "Housing.kvd" has 11, which leaves the 7 of
    // "Housing". A shorter name is kept whole.
    if (name.size() >= 4) name.resize(name.size() - 4);
    return name;
}

}  // namespace

void Worker::Serialize(Stream& stream) {
    stream.Write("[RestingTime]").Write(restingTime_).Write("\n");
    stream.Write("[MakingTime] ").Write(makingTime_).Write("\n");
}

void Worker::Deserialize(Stream& stream) {
    stream.ReadChecked(restingTime_, "[RestingTime]", kNotNegative)
        .ReadChecked(makingTime_, "[MakingTime]", kNotNegative);
}

void Worker::Initialize() {
    transportable_ = owner_ != nullptr ? owner_->GetComponent<Transportable>() : nullptr;
    // Without a Transportable the worker stays inert, since arriving and stepping both test this
    // pointer first.
    if (transportable_ == nullptr) return;
    transportable_->type_ = Transportable::WorkerType;
    // The kind is added to the set, so kinds wanted before this call stay until the first shift
    // ends and SetWantedKind replaces them.
    transportable_->AddWantedKind(ResourceKind::Industry);
}

void Worker::HandleMessage(Message* message) {
    // The type test has to come first, because the cast below does no checking of its own.
    if (message == nullptr || message->type_ != MessageType::TransportEvent) return;
    const TransportEvent& event = *static_cast<TransportEvent*>(message);
    if (event.kind_ == TransportEvent::Left)
        OnLeave(event.holder_);
    else if (event.kind_ == TransportEvent::Arrived)
        OnArrive(event.holder_);
}

void Worker::Update() {
    // Without a Core no time passes, so the shift is stepped by zero seconds.
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void Worker::Squash(Resource& holder) {
    if (!Events::Exists() || holder.GetOwner() == nullptr) return;
    // The holder may go within the third of a second: it is found again by
    // its handle at every call.
    const Handle<GameObject> object = holder.GetOwner()->GetHandle();
    // The start time is taken once and captured, so every call measures the oscillation from the
    // moment of arrival.
    const float start = Core::Exists() ? Core::Instance()->GetGameTime() : 0.0f;
    auto modelOf = [object]() -> std::pair<Model*, Resource*> {
        GameObject* found = object.Get();
        Resource* resource = ResourceOf(found);
        Model* model = resource != nullptr ? resource->GetModel() : nullptr;
        return {model, resource};
    };
    Timer::CallAfter(kSquashTime, true, [modelOf, start] {
        auto [model, resource] = modelOf();
        if (model == nullptr) return;
        const float x = resource->GetModelSize().x;
        Oscillate(&model->size_.x, 0.5f * x, 1.5f * x, 3.0f, start, 0.5f / 3.0f);
        Oscillate(&model->size_.y, 0.5f * x, 1.5f * x, 3.0f, start, 0.0f);
    });
    // The oscillation can stop at any point of its swing, so this call puts the model back to the
    // holder's own size.
    Timer::CallAfter(kSquashTime, false, [modelOf] {
        auto [model, resource] = modelOf();
        if (model != nullptr) model->size_ = resource->GetModelSize();
    });
}

void Worker::OnArrive(Resource* holder) {
    if (holder == nullptr || transportable_ == nullptr) return;
    Squash(*holder);
    EconomyRegistry* economy = holder->GetEconomy();
    // The Transportable's flag is the one others read, so it is loaded before the shift decides
    // and stored afterwards. Working on the shift's own copy alone would miss a change made in
    // between.
    shift_.busy = transportable_->busy_;
    shift_.Arrive(holder->GetKind(), restingTime_, makingTime_);
    transportable_->busy_ = shift_.busy;
    // The holder comes from the event throughout, because the Transportable still names the
    // previous one while Arrived is delivered.
    if (holder->GetKind() == ResourceKind::Housing) {
        // The digit stays at 1 while the worker is in, and OnLeave sets it back to 0.
        SetTextureDigit(holder->GetModel(), '1');
        Tutorial(economy, EconomyRegistry::ArrivedAtHouse, kArrivedAtHouseText);
    } else if (holder->GetKind() == ResourceKind::Industry) {
        if (Industry* industry = dynamic_cast<Industry*>(holder)) industry->ResetVariantTimer();
        if (Tutorial(economy, EconomyRegistry::ArrivedAtIndustry, kArrivedAtIndustryText))
            economy->ShowBubble(economy->startIndustry_, kBubbleWidth, kBubbleHeight,
                                kIndustryBubble);
    }
}

void Worker::OnLeave(Resource* holder) {
    // The first move of a worker that had no holder delivers Left with null. Leaving an industry
    // needs nothing undone here.
    if (holder == nullptr || holder->GetKind() != ResourceKind::Housing) return;
    SetTextureDigit(holder->GetModel(), '0');
    EconomyRegistry* economy = holder->GetEconomy();
    if (Tutorial(economy, EconomyRegistry::LeftHouse, kLeftHouseText))
        economy->ShowBubble(economy->startHousing_, kBubbleWidth, kBubbleHeight, kHouseBubble);
}

void Worker::Step(float dt) {
    if (transportable_ == nullptr) return;
    Resource* holder = transportable_->GetHolder();
    // With no holder the kind is -1, and the shift is still stepped with it.
    const int kind = holder != nullptr ? holder->GetKind() : -1;
    shift_.busy = transportable_->busy_;
    const WorkerShift::Ended ended = shift_.Step(kind, dt);
    transportable_->busy_ = shift_.busy;
    if (ended == WorkerShift::Work) {
        // The wish changes before anything is produced, so a worker whose product fails still
        // wants to go home.
        transportable_->SetWantedKind(ResourceKind::Housing);
        Produce(*holder);
    } else if (ended == WorkerShift::Sleep) {
        transportable_->SetWantedKind(ResourceKind::Industry);
    }
}

void Worker::Produce(Resource& industry) {
    GameObject* industryObject = industry.GetOwner();
    Planet* planet = industry.GetPlanet();
    if (industryObject == nullptr || !Factory::Exists()) return;
    NetworkIdComponent* id = industryObject->GetComponent<NetworkIdComponent>();
    // The random number for the pick comes from this component, so an industry without a valid id
    // cannot choose a product.
    VANTORIN_FAIL_RETURN(id == nullptr || !id->isValid(),
                         "Industry %u has no network id: its worker makes nothing.",
                         industryObject->GetId());
    VANTORIN_FAIL_RETURN(planet == nullptr,
                         "Industry %u stands on no planet: its worker makes nothing.",
                         industryObject->GetId());
    const char* file = PickProduct(planet->GetProductionTable(), id->NetRand());
    // No pick ends the call quietly, before anything is created or spent.
    if (file == nullptr) return;

    GameObject* product = Factory::Instance()->CreateObject(file, false).Get();
    VANTORIN_FAIL_RETURN(product == nullptr, "The product %s could not be made.", file);
    const Transform* at = industry.GetTransform();
    // The industry's place is copied before Initialize, so components that read the Transform
    // while starting up see the final position and not the one from the data file.
    if (Transform* transform = product->GetComponent<Transform>(); transform && at) {
        transform->position_ = at->position_;
        transform->rotation_ = at->rotation_;
    }
    product->Initialize();
    Resource* made = ResourceOf(product);
    if (VANTORIN_FAILED(made == nullptr, "The product %s is no resource: nothing is made.", file)) {
        // The object exists by now, so it has to be destroyed here. Nothing links to it yet and
        // the budget is untouched.
        product->Destroy();
        return;
    }
    EconomyRegistry* economy = industry.GetEconomy();
    if (economy != nullptr) economy->AddToHud(product->GetHandle());
    made->SetAngle(industry.GetAngle());
    // Product and industry refer to each other by handle, and the industry's link to an earlier
    // product is overwritten.
    made->GetLink() = industryObject->GetHandle();
    industry.GetLink() = product->GetHandle();
    if (Tutorial(economy, EconomyRegistry::Produced, kProducedText))
        economy->ShowBubble(product->GetHandle(), kBubbleWidth, kBubbleHeight, ProductName(file));
    // Reached only when a product was really made: every earlier return leaves the budget as it
    // was. The value is copied out, changed and stored back, so the planet keeps its old budget
    // until the last line.
    int budget = planet->GetProductionBudget();
    SpendProductionBudget(budget);
    planet->SetProductionBudget(budget);
}

}  // namespace Vantorin
