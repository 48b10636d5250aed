function main()
  fs_dilation(2)
  fs_erosion(1)
  fs_binary(128)
  fs_posterize(4)
  fs_bilateral(4, 24, 1)
  fs_opacity_lowcut(10)
  fs_perlin(8, 1, 0)
end
