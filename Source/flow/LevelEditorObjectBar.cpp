// The level editor's object bar, "ObjectEditor": the selected object's file
// and id, its delete and clone buttons, and one group per component kind the
// editor knows. Entries are bound to the live components' fields, or to a
// get and set pair (client data: the component) where a value needs more
// than a copy.
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "flow/LevelEditor.h"
#include "physics/Body.h"
#include "physics/GravityZoneGenerator.h"
#include "physics/Shape.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"

namespace Vantorin {

namespace {

// Two overloads told apart by constness: a getter receives a writable value and assigns through
// the reference, a setter receives a const one and reads a copy. The cast is unchecked, so both
// serve only entries declared TW_TYPE_FLOAT.
float& BarFloat(void* value) {
    return *static_cast<float*>(value);
}
float BarFloat(const void* value) {
    return *static_cast<const float*>(value);
}
// The client data must have been registered as a Body*, since a void pointer carries no type to
// check.
Body& BarBody(void* clientData) {
    return *static_cast<Body*>(clientData);
}

// Registered with a null setter, which makes the entry read-only.
void GetObjectId(void* value, void* clientData) {
    *static_cast<uint32_t*>(value) = static_cast<GameObject*>(clientData)->GetId();
}

// The body's position goes through Body::SetPosition, which moves the
// transform with it.
template <int Axis>
void GetBodyPosition(void* value, void* clientData) {
    const Vector3& position = BarBody(clientData).position_;
    BarFloat(value) = Axis == 0 ? position.x : Axis == 1 ? position.y : position.z;
}
template <int Axis>
void SetBodyPosition(const void* value, void* clientData) {
    Body& body = BarBody(clientData);
    // The whole position is copied first so that the two axes not being edited keep their values:
    // with a body at (1, 2, 3), Axis 1 and a value of 5, SetPosition receives (1, 5, 3).
    Vector3 position = body.position_;
    (Axis == 0 ? position.x : Axis == 1 ? position.y : position.z) = BarFloat(value);
    body.SetPosition(position);
}

// The field is a template argument because the bar takes a plain function pointer and the client
// data is already used for the body. Each field so gets a function of its own.
template <float Body::*Field>
void GetBodyFloat(void* value, void* clientData) {
    BarFloat(value) = BarBody(clientData).*Field;
}
template <float Body::*Field>
void SetBodyFloat(const void* value, void* clientData) {
    BarBody(clientData).*Field = BarFloat(value);
}

void GetBodyRigid(void* value, void* clientData) {
    *static_cast<bool*>(value) = BarBody(clientData).isRigid_;
}
void SetBodyRigid(const void* value, void* clientData) {
    BarBody(clientData).isRigid_ = *static_cast<const bool*>(value);
}

// A resistance of 0 would stop the body for good: it is not taken.
void SetBodyResistance(const void* value, void* clientData) {
    // A refused 0 leaves the field as it was, and the getter, which reads the field, goes on
    // showing the old value.
    if (BarFloat(value) != 0.0f) BarBody(clientData).resistance_ = BarFloat(value);
}

template <int Axis>
void GetShapeSize(void* value, void* clientData) {
    // The cast goes back to Shape, so the entry has to be registered with a Shape pointer and not
    // with one to a derived type.
    BarFloat(value) = static_cast<const Shape*>(clientData)->GetSize(Axis);
}
template <int Axis>
void SetShapeSize(const void* value, void* clientData) {
    static_cast<Shape*>(clientData)->SetSize(Axis, BarFloat(value));
}

void GetZoneStrength(void* value, void* clientData) {
    BarFloat(value) = static_cast<const GravityZoneGenerator*>(clientData)->strength_;
}
void SetZoneStrength(const void* value, void* clientData) {
    static_cast<GravityZoneGenerator*>(clientData)->strength_ = BarFloat(value);
}

}  // namespace

void LevelEditor::CloseObjectGroup(const char* group) {
    // For "Transform" this defines "ObjectEditor/Transform opened=false". The callers do it last,
    // because AntTweakBar knows a group only once an entry has been put in it.
    TwDefine((std::string(kObjectBarName) + "/" + group + " opened=false").c_str());
}

void LevelEditor::BuildObjectBar() {
    // Emptied before the checks, so that a selection without an object leaves an empty bar rather
    // than entries pointing into the previous object.
    ClearBar(objectBar_);
    GameObject* object = selected_.Get();
    if (objectBar_ == nullptr || object == nullptr) return;
    AddBaseGroup(*object);
    // The order of these calls is the order in which the groups are added. A component the object
    // lacks adds no group.
    if (Transform* transform = object->GetComponent<Transform>()) AddTransformGroup(*transform);
    if (Body* body = object->GetComponent<Body>()) AddBodyGroup(*body);
    if (Model* model = object->GetComponent<Model>()) AddModelGroup(*model);
    if (GravityZoneGenerator* zone = object->GetComponent<GravityZoneGenerator>())
        AddGravityZoneGroup(*zone);
    if (Light* light = object->GetComponent<Light>()) AddLightGroup(*light);
    if (Sprite* sprite = object->GetComponent<Sprite>()) AddSpriteGroup(*sprite);
}

void LevelEditor::AddBaseGroup(GameObject& object) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("Base");
    // Kept as a reference, not a copy: the entry below stores the address of these characters,
    // which must outlive this call. The const_cast there only satisfies the parameter type, as the
    // entry is read-only.
    const std::string& file = object.GetArchetypeFile();
    // As many characters as the path has now; the path never changes.
    bar.AddVar(TweakBar::ReadOnly, "File Name", TW_TYPE_CSSTRING(static_cast<int>(file.size())),
               const_cast<char*>(file.c_str()), "");
    bar.AddVarCB("ID", TW_TYPE_UINT32, nullptr, GetObjectId, &object, "");
    // The buttons capture a handle by value rather than the object's address. DeleteObject and
    // CloneObject resolve it after the question is answered and do nothing when it gives null.
    const Handle<GameObject> handle = object.GetHandle();
    bar.AddButton(
        "Delete Object", [this, handle] { DeleteObject(handle); }, "");
    bar.AddButton(
        "Clone Object", [this, handle] { CloneObject(handle); }, "");
}

void LevelEditor::AddTransformGroup(Transform& transform) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("Transform");
    bar.AddSeparator("", "");
    // Bound to the editor's own flag, not to the object, so the choice carries over to the next
    // selection. While it is set, Update turns the camera to the selection each time it gets as
    // far as the outline.
    bar.AddVar(TweakBar::ReadWrite, "Follow Target", TW_TYPE_BOOLCPP, &followTarget_, "");
    bar.AddSeparator("", "");
    const char* const translation = " precision=1 step=0.5";
    bar.AddVar(TweakBar::ReadWrite, "X Translation", TW_TYPE_FLOAT, &transform.position_.x,
               translation);
    bar.AddVar(TweakBar::ReadWrite, "Y Translation", TW_TYPE_FLOAT, &transform.position_.y,
               translation);
    bar.AddVar(TweakBar::ReadWrite, "Z Translation", TW_TYPE_FLOAT, &transform.position_.z,
               translation);
    bar.AddSeparator("", "");
    const char* const rotation = " precision=3 step=0.005";
    // The quaternion's w has no entry of its own; "Reset Rotation" sets it to 1 together with
    // zeros for x, y and z.
    bar.AddVar(TweakBar::ReadWrite, "X Rotation", TW_TYPE_FLOAT, &transform.rotation_.x, rotation);
    bar.AddVar(TweakBar::ReadWrite, "Y Rotation", TW_TYPE_FLOAT, &transform.rotation_.y, rotation);
    bar.AddVar(TweakBar::ReadWrite, "Z Rotation", TW_TYPE_FLOAT, &transform.rotation_.z, rotation);
    bar.AddSeparator("", "");
    // The lambda needs a pointer: capturing the reference by value would copy the Transform, and
    // the button would reset that copy.
    Transform* turned = &transform;
    bar.AddButton(
        "Reset Rotation", [turned] { ResetRotation(turned); }, "");
    bar.AddSeparator("", "");
    CloseObjectGroup("Transform");
}

void LevelEditor::AddBodyGroup(Body& body) {
    TweakBar& bar = *objectBar_;
    const std::string nest = std::string(kObjectBarName) + "/";
    bar.SetGroup("Body");
    bar.AddSeparator("", "");

    bar.SetGroup("Position");
    const char* const position = " precision=2 step=0.05";
    bar.AddVarCB("X Position", TW_TYPE_FLOAT, SetBodyPosition<0>, GetBodyPosition<0>, &body,
                 position);
    bar.AddVarCB("Y Position", TW_TYPE_FLOAT, SetBodyPosition<1>, GetBodyPosition<1>, &body,
                 position);
    bar.AddVarCB("Z Position", TW_TYPE_FLOAT, SetBodyPosition<2>, GetBodyPosition<2>, &body,
                 position);
    // Gives "ObjectEditor/Position group=Body ", which nests the Position group inside Body.
    TwDefine((nest + "Position group=Body ").c_str());

    // The group is a state of the bar and applies to the entries added after it, so it has to be
    // set back to Body here.
    bar.SetGroup("Body");
    // Bound to the saved value because the body's own flag is forced to true while selected.
    // SelectObject calls HoldBody before building this bar, so the value is already this body's;
    // ReleaseBody writes the edited one back.
    bar.AddVar(TweakBar::ReadWrite, "Passable", TW_TYPE_BOOLCPP, &savedPassable_, "");
    const std::string fine = " precision=3 step=0.005";
    // The leading space in the shared text lets a limit be joined on either side: this entry gets
    // " precision=3 step=0.005 min=0.005".
    bar.AddVarCB("Mass", TW_TYPE_FLOAT, SetBodyFloat<&Body::mass_>, GetBodyFloat<&Body::mass_>,
                 &body, fine + " min=0.005");
    bar.AddVarCB("Restitution", TW_TYPE_FLOAT, SetBodyFloat<&Body::restitution_>,
                 GetBodyFloat<&Body::restitution_>, &body, fine + " min=0.0 max=1.0");
    bar.AddVarCB("Friction", TW_TYPE_FLOAT, SetBodyFloat<&Body::friction_>,
                 GetBodyFloat<&Body::friction_>, &body, fine + " min=0.0");
    bar.AddVarCB("Rigid", TW_TYPE_BOOLCPP, SetBodyRigid, GetBodyRigid, &body, "");
    // Only the setter is special; reading uses the same getter template as the other floats.
    bar.AddVarCB("Resistance", TW_TYPE_FLOAT, SetBodyResistance, GetBodyFloat<&Body::resistance_>,
                 &body, " min=0.005" + fine);

    // A triangle has no size by axis (asking reports an error), and a
    // line's length follows its ends: a triangle gets no size entries, a
    // line read-only ones.
    Shape* shape = body.GetShape();
    // The null test comes first, so a body without a shape simply gets no Shape group.
    if (shape != nullptr && body.GetShapeType() != ShapeTriangle) {
        const bool line = body.GetShapeType() == ShapeLine;
        bar.SetGroup("Shape");
        const char* const size = " precision=2 step=0.05 min=0.005";
        // A null setter makes the entry read-only, so for a line the length is shown but cannot be
        // typed over.
        bar.AddVarCB("X Size", TW_TYPE_FLOAT, line ? nullptr : SetShapeSize<0>, GetShapeSize<0>,
                     shape, size);
        bar.AddVarCB("Y Size", TW_TYPE_FLOAT, line ? nullptr : SetShapeSize<1>, GetShapeSize<1>,
                     shape, size);
        bar.AddVarCB("Z Size", TW_TYPE_FLOAT, line ? nullptr : SetShapeSize<2>, GetShapeSize<2>,
                     shape, size);
        TwDefine((nest + "Shape group=Body ").c_str());
    }
    // Closing Body also folds away the Position and Shape groups nested in it.
    CloseObjectGroup("Body");
}

void LevelEditor::AddModelGroup(Model& model) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("Model");
    bar.AddSeparator("", "");
    const char* const size = " precision=2 step=0.05 min=0.005";
    // DrawOutline takes its box from this same size, so an edit shows in the outline at the next
    // Update that draws it.
    bar.AddVar(TweakBar::ReadWrite, "SizeX", TW_TYPE_FLOAT, &model.size_.x, size);
    bar.AddVar(TweakBar::ReadWrite, "SizeY", TW_TYPE_FLOAT, &model.size_.y, size);
    bar.AddVar(TweakBar::ReadWrite, "SizeZ", TW_TYPE_FLOAT, &model.size_.z, size);
    bar.AddSeparator("", "");
    CloseObjectGroup("Model");
}

void LevelEditor::AddGravityZoneGroup(GravityZoneGenerator& zone) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("GravityZoneGenerator");
    bar.AddSeparator("", "");
    bar.AddVarCB("Strength", TW_TYPE_FLOAT, SetZoneStrength, GetZoneStrength, &zone, "");
    CloseObjectGroup("GravityZoneGenerator");
}

// A changed "Type" needs nothing more: Graphics moves every light whose kind
// changed to its kind's list each frame.
void LevelEditor::AddLightGroup(Light& light) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("Light");
    bar.AddSeparator("", "");
    // The entry reads and writes kind_ as a 32-bit integer, so the field must keep that size. The
    // upper limit is built from Light::Spot, and a kind numbered above it could not be chosen
    // here.
    bar.AddVar(TweakBar::ReadWrite, "Type", TW_TYPE_INT32, &light.kind_,
               "min=0 max=" + std::to_string(Light::Spot));
    bar.AddVar(TweakBar::ReadWrite, "Radius", TW_TYPE_FLOAT, &light.radius_, " min=0.0");
    bar.AddVar(TweakBar::ReadWrite, "Intensity", TW_TYPE_FLOAT, &light.intensity_,
               " min=0.0 precision=3 step=0.005");
    // The type covers three consecutive floats starting at this address, so colour_ has to begin
    // with its three components.
    bar.AddVar(TweakBar::ReadWrite, "Color", TW_TYPE_DIR3F, &light.colour_, " min=0.0 max=1.0");
    CloseObjectGroup("Light");
}

// Entry names are the bar's keys: an object with a model and a sprite (a
// bridge link) would lose the sprite's "SizeX" and "SizeY" to the model's,
// so the sprite's have names of their own and show the same labels.
void LevelEditor::AddSpriteGroup(Sprite& sprite) {
    TweakBar& bar = *objectBar_;
    bar.SetGroup("Sprite");
    bar.AddSeparator("", "");
    // The outline uses the sprite's size only when the object has no model; with both, editing
    // these leaves the box unchanged.
    bar.AddVar(TweakBar::ReadWrite, "Sprite SizeX", TW_TYPE_FLOAT, &sprite.size_.x,
               " precision=4 step=0.0001 label=SizeX");
    bar.AddVar(TweakBar::ReadWrite, "Sprite SizeY", TW_TYPE_FLOAT, &sprite.size_.y,
               " precision=4 step=0.0001 label=SizeY");
    CloseObjectGroup("Sprite");
}

}  // namespace Vantorin
