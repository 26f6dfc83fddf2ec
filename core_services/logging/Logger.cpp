/*
 * Routes each log message to the outputs whose severity and category filters accept it. Readers
 * take a shared pointer to an immutable snapshot and work without a lock, while configuration
 * changes build a new list under changeMutex_ and swap it in through Publish. A fresh logger
 * starts with the built-in console configuration; the first Write or CanDisplayLog on the main
 * thread then finds the registered loaders, adds their configurations and follows their change
 * events. Categories come from the caller or are parsed from the compiler's function name and
 * cached.
 */
#include "core_services/logging/Logger.h"

#include <algorithm>
#include <typeinfo>

#include "core_services/logging/Log.h"
#include "core_services/logging/LoggerOutputs.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::FilteredLogger {
namespace {

// Function-local statics are built on first call, so logging from another file's static
// initialiser finds the mutex and the slot ready.
std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<Logger>& InstanceSlot() {
    static std::shared_ptr<Logger> instance;
    return instance;
}

// Counts the dotted segments, so "Pelmark" gives 1 and "Pelmark.Assets" gives 2; AddConfig sorts
// by this.
std::size_t Depth(const std::string& category) {
    return static_cast<std::size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

std::string ClassNameOf(const ILoggerOutputConfig& config) {
    if (const Engine::TypeInfo* t = Engine::TypeRegistry::Get(std::type_index(typeid(config)))) return t->fullName;
    return typeid(config).name();
}

bool OnMainThread() { return Engine::Runtime::Exists() && Engine::Runtime::Instance().IsMainThread(); }

// Only the address matters: together with the logger pointer it forms the key under which the
// loader subscriptions are added and later removed.
const char kLoaderTag = 0;

}  // namespace

std::shared_ptr<Logger> Logger::Instance() {
    std::lock_guard lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_shared<Logger>();
    return slot;
}

bool Logger::IsCreated() {
    std::lock_guard lock(InstanceMutex());
    return InstanceSlot() != nullptr;
}

void Logger::Reset() {
    // The old logger is moved out under the lock but released after it, because its destructor
    // reaches into the loaders, and anything there that logged would lock the same non-recursive
    // mutex again. Callers still holding a pointer from Instance keep the old logger alive until
    // they finish.
    std::shared_ptr<Logger> old;
    {
        std::lock_guard lock(InstanceMutex());
        old = std::move(InstanceSlot());
    }
}

Logger::Logger() {
    auto builtIn = std::make_shared<OutputConfiguration>();
    builtIn->config = std::make_shared<DefaultOutputConfig>();
    builtIn->output = std::make_shared<Output::EngineConsoleOutput>();
    builtIn->typeFilter = kAllSeverities;
    // This must be set before Publish, which falls back to it as the default configuration.
    builtIn_ = builtIn;
    Publish({builtIn_});
}

// The subscribed handlers capture this logger as a raw pointer, so they have to be gone before it
// is, even if a loader outlives it.
Logger::~Logger() {
    for (auto& entry : loaders_)
        entry.loader->LoggerOutputConfigChangedFrom.RemoveKey(Engine::DelegateKey::Make(this, &kLoaderTag));
}

std::shared_ptr<const Logger::Snapshot> Logger::Current() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

// Builds the whole snapshot first and takes the lock just for the swap, so readers see either the
// old list or the new one. The first configuration that disables the built-in output becomes the
// default that CanDisplayLog asks; without one it is the built-in configuration, even when that is
// not in the list.
void Logger::Publish(std::vector<std::shared_ptr<const OutputConfiguration>> list) {
    auto next = std::make_shared<Snapshot>();
    next->configurations = std::move(list);
    for (auto& c : next->configurations)
        if (c->disablesBuiltIn) {
            next->defaultConfiguration = c;
            break;
        }
    if (!next->defaultConfiguration) next->defaultConfiguration = builtIn_;
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(next);
}

std::vector<std::string> Logger::CategoriesOf(std::string_view fn) {
    std::string text(fn);
    // The markers go first because the "(" in one of them would be taken for the start of the
    // parameter list. Removal leaves "::::" behind, which yields an empty segment that the
    // splitting loop drops.
    for (std::string_view anon : {"(anonymous namespace)", "{anonymous}"})
        for (auto at = text.find(anon); at != std::string::npos; at = text.find(anon)) text.replace(at, anon.size(), "");
    // The parameter list is the first "(" outside template arguments.
    int angle = 0;
    // Without any "(" the whole text counts as the name. For "void
    // Pelmark::Assets::AssetsService::Load(int)" paren becomes 41 and start becomes 5, just past
    // the return type.
    std::size_t paren = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') ++angle;
        else if (c == '>') --angle;
        else if (c == '(' && angle == 0) {
            paren = i;
            break;
        }
    }
    // The qualified name starts after the last blank outside template arguments.
    std::size_t start = 0;
    angle = 0;
    for (std::size_t i = 0; i < paren; ++i) {
        const char c = text[i];
        if (c == '<') ++angle;
        else if (c == '>') --angle;
        else if (c == ' ' && angle == 0) start = i + 1;
    }
    std::vector<std::string> segments;
    std::string current;
    angle = 0;
    for (std::size_t i = start; i < paren; ++i) {
        const char c = text[i];
        if (c == '<') { ++angle; continue; }
        if (c == '>') { --angle; continue; }
        // Template arguments are left out, so "A::B<C>::D" gives the segments A, B and D, and all
        // instantiations share their categories.
        if (angle > 0) continue;
        if (c == ':' && i + 1 < paren && text[i + 1] == ':') {
            if (!current.empty()) segments.push_back(std::move(current));
            current.clear();
            ++i;
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty()) segments.push_back(std::move(current));

    std::vector<std::string> categories;
    if (segments.empty()) return categories;
    // With one or two segments only the first is kept: "Foo::Bar" gives "Foo" and "main" gives
    // "main".
    if (segments.size() <= 2) {  // a class without namespace, or a bare function
        categories.push_back(segments.front());
        return categories;
    }
    std::string prefix;
    for (const auto& s : segments) {
        if (!prefix.empty()) prefix += '.';
        prefix += s;
        categories.push_back(prefix);
    }
    return categories;
}

// The cache is keyed by the address of the name, not its characters, so a lookup never compares
// strings; equal names at different addresses just get separate entries. The reference stays valid
// after the lock is released because a rehash of an unordered_map does not move its elements.
const std::vector<std::string>& Logger::GeneratedCategories(const std::source_location& where) {
    const char* key = where.function_name();
    std::lock_guard lock(categoryMutex_);
    auto it = categoryCache_.find(key);
    if (it == categoryCache_.end()) it = categoryCache_.emplace(key, CategoriesOf(key)).first;
    return it->second;  // entries are never erased while the logger lives
}

// Categories given by the caller replace the generated ones entirely. With none given and
// generation off the result is empty, which Accepts treats as passing the category filter.
std::vector<std::string> Logger::MessageCategories(const OutputConfiguration*, const std::vector<std::string>& given,
                                                   const std::source_location& where) {
    if (!given.empty()) return given;
    if (!autogenerate_.load()) return {};
    return GeneratedCategories(where);
}

// The severity filter of the configuration comes first, then the one most specific matching
// category decides alone. Categories are stored deepest first, so the lowest position wins: with
// "Pelmark.Assets" at 0 and "Pelmark" at 1, a message carrying both is judged by "Pelmark.Assets".
// If that entry has a minimum priority of 3, priority 3 passes and 2 does not. A message that
// matches no entry is accepted whatever its priority.
bool Logger::Accepts(const OutputConfiguration* configuration, Severity severity, std::uint32_t priority,
                     const std::vector<std::string>& categories) {
    if (!configuration) return true;
    if (!FilteredLogger::Accepts(configuration->typeFilter, severity)) return false;
    if (configuration->categories.empty() || categories.empty()) return true;
    std::size_t best = configuration->categories.size();
    for (const auto& c : categories) {
        auto it = configuration->position.find(c);
        if (it != configuration->position.end() && it->second < best) best = it->second;
    }
    if (best == configuration->categories.size()) return true;
    const auto& chosen = configuration->categories[best];
    return FilteredLogger::Accepts(chosen.logTypeFilter, severity) && priority >= chosen.minimumPriority;
}

void Logger::Write(Severity severity, std::uint32_t priority, const std::function<std::string()>& text,
                   const Engine::Object* context, const std::vector<std::string>& given,
                   const std::source_location& where) {
    // Off the main thread the loaders stay unattached, and such early messages go to the
    // configurations present so far.
    if (!loadersAttached_.load() && OnMainThread()) AttachLoaders();
    // Holding the snapshot keeps its configurations and outputs alive through the loop, even if
    // another thread removes one meanwhile.
    const auto snapshot = Current();
    std::vector<std::string> categories;
    bool haveCategories = false;
    for (const auto& configuration : snapshot->configurations) {
        if (!FilteredLogger::Accepts(configuration->typeFilter, severity)) continue;
        // Categories are worked out at most once per message, and only when a configuration that
        // passed the severity check filters by category. The result does not depend on the
        // configuration, so later ones can reuse it.
        if (!configuration->categories.empty() && !haveCategories) {
            categories = MessageCategories(configuration.get(), given, where);
            haveCategories = true;
        }
        if (!Accepts(configuration.get(), severity, priority, categories)) continue;
        configuration->output->Log(text(), priority, severity, context);
    }
}

bool Logger::CanDisplayLog(Severity severity, std::uint32_t priority, const std::vector<std::string>& given,
                           const std::source_location& where) {
    if (!loadersAttached_.load() && OnMainThread()) AttachLoaders();
    const auto snapshot = Current();
    const OutputConfiguration* configuration = snapshot->defaultConfiguration.get();
    std::vector<std::string> categories;
    if (configuration && !configuration->categories.empty())
        categories = MessageCategories(configuration, given, where);
    return Accepts(configuration, severity, priority, categories);
}

// Does nothing for null. A configuration is recognised by pointer, so a second object with equal
// content counts as a new one.
void Logger::AddConfig(std::shared_ptr<ILoggerOutputConfig> config) {
    if (!config) return;
    std::unique_lock change(changeMutex_);
    const auto snapshot = Current();
    for (const auto& c : snapshot->configurations)
        if (c->config == config) {
            // The lock is released before logging, so this call does not hold it while the outputs
            // run.
            change.unlock();
            Log::Warning("You are trying to load already loaded config.");
            return;
        }

    auto made = std::make_shared<OutputConfiguration>();
    made->config = config;
    made->typeFilter = config->TypeFilter();
    made->disablesBuiltIn = config->DisableBuiltInOutput();
    const Engine::TypeInfo* outputType = config->OutputProviderType();
    // Configurations naming the same output class share one output object instead of each creating
    // their own.
    for (const auto& c : snapshot->configurations)
        if (outputType && Engine::TypeRegistry::Get(std::type_index(typeid(*c->output))) == outputType) {
            made->output = c->output;
            break;
        }
    if (!made->output && outputType && outputType->create) {
        auto instance = outputType->create();
        // The cast may give a different address from the created object, so the pointer shares
        // ownership with the instance while pointing at its ILoggerOutput part.
        if (void* cast = outputType->CastTo(instance.get(), Engine::TypeRegistry::Get<ILoggerOutput>()))
            made->output = std::shared_ptr<ILoggerOutput>(instance, static_cast<ILoggerOutput*>(cast));
    }
    if (!made->output) {
        // An output that cannot be made leaves the logger as it was (never fails a log call).
        change.unlock();
        Engine::Debug::LogWarning("Output config '" + ClassNameOf(*config) +
                                  "' names an output class that cannot be created; the config is ignored.");
        return;
    }

    auto categories = config->Categories();
    // Deepest categories go first, as Accepts relies on. The sort is stable, so among duplicates
    // the one listed first in the configuration is kept.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Config::CategoryConfig& a, const Config::CategoryConfig& b) {
                         return Depth(a.category) > Depth(b.category);
                     });
    std::vector<std::string> duplicates;
    for (auto& c : categories) {
        if (made->position.count(c.category)) {
            duplicates.push_back(c.category);
            continue;
        }
        // The size before the push is the index of the new entry, and the name has to be copied
        // into the map before the entry is moved away.
        made->position.emplace(c.category, made->categories.size());
        made->categories.push_back(std::move(c));
    }

    std::vector<std::shared_ptr<const OutputConfiguration>> list;
    // A configuration that disables the built-in output drops it from the list; builtIn_ still
    // holds it, so RemoveConfig can bring it back.
    for (const auto& c : snapshot->configurations)
        if (!(made->disablesBuiltIn && c == builtIn_)) list.push_back(c);
    list.push_back(made);
    Publish(std::move(list));
    change.unlock();

    if (!duplicates.empty()) {
        const std::string name = ClassNameOf(*config);
        Log::Warning([&] {
            std::string text = "Output config '" + name + "' contains duplicate categories:\n";
            for (const auto& d : duplicates) text += d + "\n";
            return text +
                   "First found category will be used and duplicates will be removed. Remove duplicates from config "
                   "to get rid of this warning.";
        });
    }
}

// Unknown configurations leave the snapshot untouched, and the built-in one cannot be removed
// here. When the last configuration that disables the built-in output goes, that output returns at
// the front; if two disable it, removing one changes nothing for it.
void Logger::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    std::lock_guard change(changeMutex_);
    const auto snapshot = Current();
    std::vector<std::shared_ptr<const OutputConfiguration>> list;
    bool removed = false;
    for (const auto& c : snapshot->configurations) {
        if (c->config == config && c != builtIn_) {
            removed = true;
            continue;
        }
        list.push_back(c);
    }
    if (!removed) return;
    const bool anyDisables = std::any_of(list.begin(), list.end(), [](auto& c) { return c->disablesBuiltIn; });
    const bool hasBuiltIn = std::find(list.begin(), list.end(), builtIn_) != list.end();
    if (!anyDisables && !hasBuiltIn) list.insert(list.begin(), builtIn_);
    Publish(std::move(list));
}

// Generation is on if at least one loader with a configuration asks for it, or if no loader has a
// configuration. Loaders without one are not asked.
void Logger::RecomputeAutogenerate() {
    bool any = false;
    bool anyLoaded = false;
    for (const auto& entry : loaders_) {
        if (!entry.config) continue;
        anyLoaded = true;
        any = any || entry.loader->AutogenerateCategories();
    }
    autogenerate_.store(any || !anyLoaded);
}

void Logger::AttachLoaders() {
    // The flag is set before any work, so a message logged while loading does not start the
    // attachment again. It also stays set when the contract is not registered, so the search is
    // not repeated.
    if (loadersAttached_.exchange(true)) return;
    std::lock_guard change(changeMutex_);
    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<ILoggerOutputConfigLoader>();
    if (!contract) return;
    for (const Engine::TypeInfo* type : Engine::TypeRegistry::Types()) {
        if (type->isAbstract || type->category == Engine::TypeCategory::Interface || !type->create) continue;
        if (!type->IsSubclassOf(contract)) continue;
        auto instance = type->create();
        void* cast = type->CastTo(instance.get(), contract);
        if (!cast) continue;
        LoaderEntry entry;
        entry.loader = std::shared_ptr<ILoggerOutputConfigLoader>(instance, static_cast<ILoggerOutputConfigLoader*>(cast));
        loaders_.push_back(entry);
    }
    for (std::size_t i = 0; i < loaders_.size(); ++i) {
        auto& entry = loaders_[i];
        using Changed = Engine::Delegate<void(std::shared_ptr<ILoggerOutputConfig>, std::shared_ptr<ILoggerOutputConfig>)>;
        // The handler captures a raw pointer; a shared one stored in the loader's own event would
        // keep the loader alive forever.
        ILoggerOutputConfigLoader* loader = entry.loader.get();
        entry.loader->LoggerOutputConfigChangedFrom.Add(Changed::Keyed(
            this, &kLoaderTag,
            [this, loader](std::shared_ptr<ILoggerOutputConfig> now, std::shared_ptr<ILoggerOutputConfig> old) {
                // The recursive mutex lets RemoveConfig and AddConfig lock again here, so the
                // replacement is one step for other configuration changes. Readers can still see
                // the snapshot between the two calls.
                std::lock_guard again(changeMutex_);
                if (old) RemoveConfig(old);
                if (now) AddConfig(now);
                for (auto& e : loaders_)
                    if (e.loader.get() == loader) e.config = now;
                // This comes after the entries are updated because it reads their configurations.
                RecomputeAutogenerate();
            }));
        entry.config = entry.loader->Load();
        if (entry.config) AddConfig(entry.config);
    }
    RecomputeAutogenerate();
}

}  // namespace Pelmark::FilteredLogger
