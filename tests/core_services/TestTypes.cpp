#include "TestTypes.h"

#include "core_services/Initialization/CoreService.h"
#include "core_services/serialization/JsonTypes.h"
#include "engine/core/TypeRegistry.h"

namespace CoreTests {

namespace {
class IConsentStandIn : public virtual Pelmark::ICoreService {};
class ConsentStandIn final : public Pelmark::CoreService, public virtual IConsentStandIn {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};
}  // namespace

void RegisterConsentStandIn() {
    using Engine::TypeRegistry;
    // CrossPromoStandIn's InitializeAfterServicesAttribute spells this same interface name, so the
    // two strings must change together. The identifying attribute sits on the interface, not on
    // the class registered below it.
    TypeRegistry::Interface<IConsentStandIn>("Pelmark.Privacy.IConsentService")
        .Implements<Pelmark::ICoreService>()
        .Attribute(Pelmark::Initialization::ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Class<ConsentStandIn>("Pelmark.Privacy.ConsentService").Implements<IConsentStandIn>();
}

void RegisterCrossPromoStandIn() {
    using Engine::TypeRegistry;
    // The assets service is named as required, the consent service only for start order.
    TypeRegistry::Class<CrossPromoStandIn>("Pelmark.CrossPromo.CrossPromoService")
        .Base<Pelmark::CoreService>()
        .Attribute(Pelmark::RequiredServicesAttribute{{"Pelmark.Assets.IAssetsService"}})
        .Attribute(Pelmark::InitializeAfterServicesAttribute{{"Pelmark.Privacy.IConsentService"}});
}

void RegisterTestTypes() {
    using Engine::TypeRegistry;
    // Angry is the second entry but has the value 3, so its position and its number cannot be
    // mistaken for each other.
    TypeRegistry::Enum<Mood>("CoreTests.Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    TypeRegistry::Class<Inner>("CoreTests.Inner").Field<&Inner::x>("x").Field<&Inner::label>("label");
    TypeRegistry::Class<BaseRecord>("CoreTests.BaseRecord").Field<&BaseRecord::baseValue>("baseValue");
    // baseValue is registered once, with BaseRecord, and linked through Base. The members are all
    // public in C++; PrivateField is what makes secret and kept count as non-public. appId passes
    // an empty attribute list only to reach the alias argument.
    TypeRegistry::Class<Scalars>("CoreTests.Scalars")
        .Base<BaseRecord>()
        .Field<&Scalars::flag>("flag")
        .Field<&Scalars::letter>("letter")
        .Field<&Scalars::i8>("i8")
        .Field<&Scalars::u16>("u16")
        .Field<&Scalars::i32>("i32")
        .Field<&Scalars::u64>("u64")
        .Field<&Scalars::i64>("i64")
        .Field<&Scalars::f32>("f32")
        .Field<&Scalars::f64>("f64")
        .Field<&Scalars::text>("text")
        .Field<&Scalars::mood>("mood")
        .Field<&Scalars::moodByName>("moodByName", {"SerializeToJsonAsString"})
        .Field<&Scalars::when>("when")
        .Field<&Scalars::appId>("appId", {}, "app_id")
        .Field<&Scalars::hidden>("hidden", {"DontSerializeToJson"})
        .PrivateField<&Scalars::secret>("secret")
        .PrivateField<&Scalars::kept>("kept", {"SerializeToJson"});
    TypeRegistry::Class<Containers>("CoreTests.Containers")
        .Field<&Containers::numbers>("numbers")
        .Field<&Containers::inners>("inners")
        .Field<&Containers::names>("names")
        .Field<&Containers::innerByName>("innerByName")
        .Field<&Containers::maybe>("maybe")
        .Field<&Containers::inner>("inner")
        .Field<&Containers::tree>("tree");
    using Pelmark::Serialization::Json::IGenericDataProvider;
    TypeRegistry::Class<Reward>("CoreTests.Reward").Field<&Reward::amount>("amount").Field<&Reward::kind>("kind");
    TypeRegistry::Class<Slot>("CoreTests.Slot").Field<&Slot::id>("id").Field<&Slot::extra>("extra", {"GenericObject"});
    // Slot has a generic field but no provider of its own, so for an element of slots the crate is
    // the enclosing provider.
    TypeRegistry::Class<Crate>("CoreTests.Crate")
        .Implements<IGenericDataProvider>()
        .Field<&Crate::name>("name")
        .Field<&Crate::payload>("payload", {"GenericObject"})
        .Field<&Crate::slots>("slots");
    TypeRegistry::Class<LooseCrate>("CoreTests.LooseCrate").Field<&LooseCrate::payload>("payload", {"GenericObject"});
    TypeRegistry::Class<Aliased>("CoreTests.Aliased")
        .Field<&Aliased::first>("first", {}, "second")
        .Field<&Aliased::second>("second");
    TypeRegistry::Class<TestNode>("CoreTests.TestNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&TestNode::speed>("speed")
        .Field<&TestNode::title>("title")
        .Field<&TestNode::steps>("steps")
        .Field<&TestNode::inner>("inner");
    TypeRegistry::Class<GridNode>("CoreTests.GridNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&GridNode::row>("row")
        .Field<&GridNode::cells>("cells")
        .Field<&GridNode::plain>("plain");
    // OtherNode has its own registered name but returns the same Key as TestNode, so the key alone
    // does not tell the two types apart.
    TypeRegistry::Class<OtherNode>("CoreTests.OtherNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&OtherNode::speed>("speed");
}

}  // namespace CoreTests
