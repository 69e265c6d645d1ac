set -e
cd /work/wt/h5/build/bench
/usr/bin/c++ -DFMT_SHARED -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DSPDLOG_SHARED_LIB -I/work/wt/h5/tests -I/work/wt/h5 -I/usr/include/imgui/backends -isystem /usr/include/stb -isystem /usr/include/SDL2 -isystem /usr/include/imgui -isystem /usr/include/bullet -O1 -g -std=c++20 -fno-omit-frame-pointer -o /work/wt/h5/scratch/trace.o -c /work/wt/h5/scratch/trace.cpp
/usr/bin/c++ -g -rdynamic /work/wt/h5/scratch/trace.o -o /work/wt/h5/scratch/trace $(sed 's/.*-o bench_game //' CMakeFiles/bench_game.dir/link.txt | sed 's#/usr/lib/x86_64-linux-gnu/libbenchmark.so.1.7.1##')
