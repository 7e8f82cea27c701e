/*
 * Runs posted tasks on two thread pools, so that blocking work cannot use up the threads of the
 * asynchronous tasks.
 */
#include "framework/core/runtime.hpp"

#include <boost/asio/post.hpp>

namespace corvane::fw {

Runtime::Runtime(std::size_t workers, std::size_t blocking) : workers_(workers), blocking_(blocking) {}

Runtime::~Runtime() {
    // Both pools are stopped before either is joined, so queued tasks are abandoned and join waits
    // just for running ones.
    workers_.stop();
    blocking_.stop();
    workers_.join();
    blocking_.join();
}

boost::asio::any_io_executor Runtime::executor() {
    return workers_.get_executor();
}
boost::asio::any_io_executor Runtime::blocking_executor() {
    return blocking_.get_executor();
}
void Runtime::spawn(std::function<void()> task) {
    boost::asio::post(workers_, std::move(task));
}
void Runtime::spawn_blocking(std::function<void()> task) {
    boost::asio::post(blocking_, std::move(task));
}

void Runtime::stop() {
    workers_.stop();
    blocking_.stop();
}

}  // namespace corvane::fw
