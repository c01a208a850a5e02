#pragma once
// One unit of work for the logger thread; its result, if any, is ignored.

namespace tess {

class LoggerThreadTask {
public:
    virtual ~LoggerThreadTask() = default;
    virtual void execute() = 0;
};

} // namespace tess
