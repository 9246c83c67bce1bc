// Distant world-map pages: the island silhouette is drawn as flat sea-haze blue, hiding the page
// beneath it. The node's opacity fades the haze in and out as a page comes into focus.
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;

void main() {
  float a = texture2D(u_texture, v_texCoord).a * v_color.a;
  vec3 haze = vec3(0.36, 0.67, 0.96);
  gl_FragColor = vec4(haze * a, a);
}
