#pragma once
// A content folder of the test's own in the temporary folder; the real one comes back, and the
// loaded resources are dropped, when it goes.
#include "engine/assets/Resources.h"
#include "engine/core/Content.h"

#include <filesystem>
#include <string>

#include <unistd.h>

class ScratchContentFolder {
public:
    // An empty folder "twinrun-<name>-<process id>" holding an empty resources folder.
    explicit ScratchContentFolder(const std::string& name)
        : real(engine::content::Root()),
          root(std::filesystem::temp_directory_path() / ("twinrun-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "resources");
        engine::content::SetRoot(root);
        engine::assets::Resources::Clear();
    }
    ~ScratchContentFolder() {
        engine::content::SetRoot(real);
        engine::assets::Resources::Clear();
        std::filesystem::remove_all(root);
    }
    ScratchContentFolder(const ScratchContentFolder&) = delete;
    ScratchContentFolder& operator=(const ScratchContentFolder&) = delete;

    // Links the real content's resources/<resource>, a file or a folder.
    void Link(const std::string& resource) const {
        std::filesystem::create_symlink(real / "resources" / resource, root / "resources" / resource);
    }
    // Links every entry of the real resources folder but the one named except.
    void LinkResourcesBut(const std::string& except) const {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(real / "resources"))
            if (entry.path().filename() != except) Link(entry.path().filename().string());
    }

    const std::filesystem::path real;
    const std::filesystem::path root;
};
