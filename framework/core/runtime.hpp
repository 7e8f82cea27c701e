#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>

namespace corvane::fw {

// Worker threads for asynchronous commands and tasks, plus a separate pool for work that blocks.
class Runtime {
  public:
    Runtime(std::size_t workers, std::size_t blocking);
    ~Runtime();

    boost::asio::any_io_executor executor();
    boost::asio::any_io_executor blocking_executor();
    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> task);
    // Stops taking work; tasks still running finish on their own threads.
    void stop();

  private:
    boost::asio::thread_pool workers_;
    boost::asio::thread_pool blocking_;
};

}  // namespace corvane::fw
