/*
 * Registers a small family of types and checks what the registry can then tell about them: names,
 * fields, base types, object creation and enumerators. The registry is static state that outlives
 * a test, so each test calls RegisterOnce first and can run alone or in any order. Queries then go
 * through the TypeInfo pointers that Find and Get return.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"

namespace {

using namespace Engine;

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
struct BaseRecord {
    int baseValue = 1;
};
// Both bases take up space, so they cannot share one address. Reaching a base field or the
// interface therefore needs a pointer adjustment for at least one of them.
struct Derived : BaseRecord, IGreeter {
    std::string name = "d";
    std::vector<int> numbers;
    std::string Greet() const override { return "hello " + name; }
};
enum class Colour { Red = 1, Blue = 4 };

void RegisterOnce() {
    TypeRegistry::Interface<IGreeter>("Tests.Registry.IGreeter");
    TypeRegistry::Class<BaseRecord>("Tests.Registry.BaseRecord").Field<&BaseRecord::baseValue>("baseValue");
    TypeRegistry::Class<Derived>("Tests.Registry.Derived")
        .Base<BaseRecord>()
        .Implements<IGreeter>()
        .FormerName("Tests.Registry.OldDerived")
        .Field<&Derived::name>("name", {"SerializeToJson"}, "display_name")
        .Field<&Derived::numbers>("numbers");
    TypeRegistry::Enum<Colour>("Tests.Registry.Colour", {{"Red", Colour::Red}, {"Blue", Colour::Blue}});
}

TEST(TypeRegistry, FindsByFullAndFormerNamesAndKeepsRegistrationOrder) {
    RegisterOnce();
    RegisterOnce();  // registration functions may run twice
    const TypeInfo* derived = TypeRegistry::Find("Tests.Registry.Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(TypeRegistry::Find("Tests.Registry.OldDerived"), derived);
    EXPECT_EQ(derived->Namespace(), "Tests.Registry");
    EXPECT_EQ(derived->ShortName(), "Derived");
    const auto& all = TypeRegistry::Types();
    // A name that Find does not know would land at the list's end; derived was already checked for
    // null above.
    auto pos = [&](const char* n) { return std::find(all.begin(), all.end(), TypeRegistry::Find(n)) - all.begin(); };
    EXPECT_LT(pos("Tests.Registry.BaseRecord"), pos("Tests.Registry.Derived"));
}

TEST(TypeRegistry, FieldsComeOwnFirstThenBaseWithMarkersAndAliases) {
    RegisterOnce();
    const TypeInfo* derived = TypeRegistry::Get<Derived>();
    std::vector<std::string> names;
    for (auto* f : derived->AllFields()) names.push_back(f->Key());
    // The first key is the alias "display_name", not the member's name, and the base field follows
    // although BaseRecord was registered earlier.
    EXPECT_EQ(names, (std::vector<std::string>{"display_name", "numbers", "baseValue"}));
    EXPECT_TRUE(derived->FindField("display_name")->HasMarker("SerializeToJson"));

    Derived d;
    // Differs from the default of 1, so reading 9 back shows that the address lies inside this
    // very object.
    d.baseValue = 9;
    auto [field, address] = derived->FindFieldAt(&d, "baseValue");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(*static_cast<int*>(address), 9);
    EXPECT_EQ(derived->FindFieldAt(&d, "display_name").second, &d.name);
    EXPECT_EQ(ValueTypeOf<std::vector<int>>().kind, ValueKind::List);
}

TEST(TypeRegistry, CreatesByNameAndCastsToInterfaces) {
    RegisterOnce();
    const TypeInfo* derived = TypeRegistry::Find("Tests.Registry.Derived");
    const TypeInfo* greeter = TypeRegistry::Get<IGreeter>();
    EXPECT_TRUE(derived->IsSubclassOf(greeter));
    EXPECT_TRUE(derived->IsSubclassOf(TypeRegistry::Get<BaseRecord>()));
    EXPECT_FALSE(greeter->IsSubclassOf(derived));
    auto instance = derived->CreateAs<IGreeter>();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Greet(), "hello d");
}

TEST(TypeRegistry, EnumeratorsByNameAndValue) {
    RegisterOnce();
    const TypeInfo* colour = TypeRegistry::Get<Colour>();
    EXPECT_EQ(colour->EnumValue("Blue"), 4);
    EXPECT_EQ(*colour->EnumName(1), "Red");
    // An unknown name gives an empty optional, so it cannot be mistaken for a real value of 0.
    EXPECT_EQ(colour->EnumValue("Green"), std::nullopt);
}

}  // namespace
